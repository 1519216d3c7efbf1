// Runs a task one run at a time: a request while a run is under way asks for exactly one more run
// after it, with the latest request's arguments, however many requests arrive meanwhile.

export interface OneAtATime<T> {
  request(argument: T): void;
  /** Resolves once no run is under way and none is waiting. */
  whenIdle(): Promise<void>;
}

export function oneAtATime<T>(run: (argument: T) => Promise<void>): OneAtATime<T> {
  let current: Promise<void> | null = null;
  let waiting: { argument: T } | null = null;

  function start(argument: T) {
    current = (async () => {
      let next: { argument: T } | null = { argument };
      while (next) {
        const { argument: now } = next;
        waiting = null;
        try {
          await run(now);
        } catch {
          // A run reports its own failures; the next one still goes ahead.
        }
        next = waiting;
      }
      current = null;
    })();
  }

  return {
    request(argument) {
      if (current) waiting = { argument };
      else start(argument);
    },
    async whenIdle() {
      while (current) await current;
    },
  };
}
