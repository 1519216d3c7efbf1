import { describe, expect, it } from "vitest";
import { oneAtATime } from "./one_at_a_time";

function deferred() {
  let resolve: () => void = () => undefined;
  const promise = new Promise<void>((done) => {
    resolve = done;
  });
  return { promise, resolve };
}

describe("oneAtATime", () => {
  it("runs requests made during a run as exactly one more run, with the latest arguments", async () => {
    const started: string[] = [];
    const gates = [deferred(), deferred()];
    let running = 0;
    let overlapped = false;
    const queue = oneAtATime(async (name: string) => {
      running += 1;
      overlapped ||= running > 1;
      const gate = gates[started.length];
      started.push(name);
      await gate?.promise;
      running -= 1;
    });
    queue.request("first");
    queue.request("second");
    queue.request("third");
    queue.request("fourth");
    expect(started).toEqual(["first"]);
    gates[0]?.resolve();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(started).toEqual(["first", "fourth"]);
    gates[1]?.resolve();
    await queue.whenIdle();
    expect(started).toEqual(["first", "fourth"]);
    expect(overlapped).toBe(false);
  });

  it("goes on with the waiting run when a run fails, and starts afresh once idle", async () => {
    const started: number[] = [];
    const queue = oneAtATime(async (value: number) => {
      started.push(value);
      if (value === 1) throw new Error("offline");
    });
    queue.request(1);
    queue.request(2);
    await queue.whenIdle();
    queue.request(3);
    await queue.whenIdle();
    expect(started).toEqual([1, 2, 3]);
  });
});
