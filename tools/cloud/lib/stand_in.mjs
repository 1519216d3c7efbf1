// The whole stand-in: a throwaway cluster and the gateway in front of it, started together and
// stopped together.
import { startCluster } from "./cluster.mjs";
import { startGateway } from "./gateway.mjs";

/** Answers { url, publishableKey, outbox, cluster, stop() }. */
export async function startStandIn(options = {}) {
  const cluster = await startCluster();
  try {
    const gateway = await startGateway({ ...options, cluster });
    return {
      url: gateway.url,
      publishableKey: gateway.publishableKey,
      outbox: gateway.outbox,
      cluster,
      async stop() {
        await gateway.close().catch(() => {});
        await cluster.stop();
      },
    };
  } catch (error) {
    await cluster.stop();
    throw error;
  }
}
