// scale_icon: writes the application's logo as a square PNG of one size, for the desktop's icon
// theme. Usage: scale_icon SOURCE.png TARGET.png SIZE
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <charconv>
#include <iostream>
#include <string_view>

namespace {

int fail(std::string_view message, GError* error) {
  std::cerr << "scale_icon: " << message;
  if (error != nullptr) {
    std::cerr << ": " << error->message;
    g_error_free(error);
  }
  std::cerr << std::endl;
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return fail("usage: scale_icon SOURCE.png TARGET.png SIZE", nullptr);
  const std::string_view size_text(argv[3]);
  int size = 0;
  const auto [end, problem] = std::from_chars(size_text.data(), size_text.data() + size_text.size(), size);
  if (problem != std::errc() || end != size_text.data() + size_text.size() || size < 1 || size > 1024) {
    return fail("the size must be a whole number from 1 to 1024", nullptr);
  }
  GError* error = nullptr;
  GdkPixbuf* source = gdk_pixbuf_new_from_file(argv[1], &error);
  if (source == nullptr) return fail("cannot read the source image", error);
  GdkPixbuf* scaled = gdk_pixbuf_scale_simple(source, size, size, GDK_INTERP_HYPER);
  g_object_unref(source);
  if (scaled == nullptr) return fail("cannot scale the image", nullptr);
  const bool saved = gdk_pixbuf_save(scaled, argv[2], "png", &error, nullptr) != FALSE;
  g_object_unref(scaled);
  if (!saved) return fail("cannot write the icon", error);
  return 0;
}
