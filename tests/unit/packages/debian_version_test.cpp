// The maker's version inside a Debian version.
#include "packages/debian_version.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace rackward {
namespace {

TEST(UpstreamVersion, drops_the_epoch_the_debian_revision_and_the_markers_of_a_repacked_source) {
  const std::pair<std::string, std::string> cases[] = {
      {"20221119-1", "20221119"},
      {"1:2.38.1-5+deb12u4", "2.38.1"},
      {"2.2.0-6+b2", "2.2.0"},
      {"0.44.1+dfsg1-2", "0.44.1"},
      {"4.1+ds-1", "4.1"},
      {"1.0.16+git20160519~repack0-3+b1", "1.0.16+git20160519"},
      {"1.2.3~rc1+dfsg-1", "1.2.3~rc1"},
      {"1.0+DFSG.2-1", "1.0"},
      {"1.0+dsp2-1", "1.0+dsp2"},  // a word that merely begins like a marker stays
      {"3.2.8", "3.2.8"},          // a native package has no revision
      {"1:1.0-2-3", "1.0-2"},      // only the last hyphen starts the revision
      {"a:1.0-1", "a:1.0"},        // an epoch is digits only
      {" 1.5-1 \n", "1.5"},
      {"", ""},
  };
  for (const auto& [debian, upstream] : cases) EXPECT_EQ(upstream_version(debian), upstream) << debian;
}

}  // namespace
}  // namespace rackward
