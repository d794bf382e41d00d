'use strict';
// A gate for requests that cost the server far more than others: a few run
// at a time, some more wait their turn (first come, first served), and any
// further one is refused at once with 429. The bounds each request meets on
// its own (guard.js, database.js) hold its cost, not the sum of many: 16
// clients sending finds just under those bounds kept a signed-in user
// waiting most of a second, as every one of them took its turns of the
// server's one thread and of the database.
const { AsyncResource } = require('async_hooks');

const CONNECTION_FAILED = 100;
// How long a place stays taken after its client went, at the most: far
// beyond any find the server answers.
const abandonedMs = 60 * 1000;

// `atOnce` requests run at a time and `waiting` more wait; `name` says in
// the refusal what the server is busy with.
function createRequestGate({ atOnce, waiting, name }) {
  let running = 0;
  const queue = [];

  // Runs a request that holds a place; the place goes to the first waiting
  // one as soon as the answer is being written (a client that does not read
  // it holds no place). A client that goes away first leaves the server at
  // work on its find: the place stays taken until the find is done (its
  // answer written into the void), or else clients that hang up at once
  // would run any number of finds together; a find that never answers gives
  // it up a while after.
  const enter = (entry) => {
    let left = false;
    const leave = () => {
      if (left) return;
      left = true;
      const next = queue.shift();
      if (next) {
        // In a turn of its own, not within the answer of this request.
        setImmediate(() => enter(next));
      } else {
        running -= 1;
      }
    };
    if (entry.gone) return leave();
    const { response } = entry;
    const end = response.end;
    response.end = function endAndLeave(...args) {
      leave();
      return end.apply(this, args);
    };
    response.once('close', () => setTimeout(leave, abandonedMs).unref());
    return entry.next();
  };

  return (request, response, next) => {
    const entry = { response, next, gone: false };
    // "close" comes once: after the answer, or when the client went first.
    response.once('close', () => {
      entry.gone = true;
      const index = queue.indexOf(entry);
      if (index >= 0) queue.splice(index, 1);
    });
    if (running < atOnce) {
      running += 1;
      return enter(entry);
    }
    if (queue.length >= waiting) {
      return response.status(429).set('Retry-After', '1').json({
        code: CONNECTION_FAILED,
        error: `The server is busy with ${name}; try again in a moment`,
      });
    }
    // A waiting request goes on in its own context (the budget of its
    // finds lives there, database.js), not in that of the one it follows.
    entry.next = AsyncResource.bind(next);
    queue.push(entry);
    return undefined;
  };
}

module.exports = { createRequestGate };
