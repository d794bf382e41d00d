'use strict';
// A gate for requests that cost the server far more than others: a few run
// at a time, some more wait their turn, and any further one is refused at
// once with 429. The bounds each request meets on its own (guard.js,
// database.js) hold its cost, not the sum of many: 16 clients sending finds
// just under those bounds kept a signed-in user waiting most of a second,
// as every one of them took its turns of the server's one thread and of the
// database.
//
// The places are shared out by client address: an address holds at most
// one of them, running or waiting, and the waiting ones take their turns
// round the addresses. Its further requests wait behind its place (as many
// as there are waiting places), outside the round, so that one address with
// many connections keeps another waiting for one of its finds at the most:
// before, 33 connections from one address kept every waiting place, and
// the app's own find of a club's holes was refused nearly every time.
const { AsyncResource } = require('async_hooks');

const CONNECTION_FAILED = 100;
// How long a place stays taken after its client went, at the most: far
// beyond any find the server answers.
const abandonedMs = 60 * 1000;

// `atOnce` requests run at a time and `waiting` more wait, each of another
// client address; `name` says in the refusal what the server is busy with.
function createRequestGate({ atOnce, waiting, name }) {
  let running = 0;
  // The addresses with a request running.
  const runningFor = new Set();
  // The addresses with a waiting place, in the order of their turns, each
  // with the request that holds it.
  const round = new Map();
  // Per address, the requests waiting behind its place, first come first.
  const behind = new Map();

  const holdsPlace = (address) => runningFor.has(address) || round.has(address);

  // The next request of `address` after the one that held its place.
  const nextOf = (address) => {
    const line = behind.get(address);
    if (!line) return undefined;
    const next = line.shift();
    if (line.length === 0) behind.delete(address);
    return next;
  };

  // Runs a request that holds a running place; the place goes on as soon as
  // the answer is being written (a client that does not read it holds no
  // place). A client that goes away first leaves the server at work on its
  // find: the place stays taken until the find is done (its answer written
  // into the void), or else clients that hang up at once would run any
  // number of finds together; a find that never answers gives it up a while
  // after.
  const enter = (entry) => {
    running += 1;
    runningFor.add(entry.address);
    let left = false;
    const leave = () => {
      if (left) return;
      left = true;
      running -= 1;
      runningFor.delete(entry.address);
      // The address's next request waits for its turn after every other
      // address's that waits now.
      const own = nextOf(entry.address);
      if (own) round.set(entry.address, own);
      const [first] = round;
      if (first) {
        const [address, next] = first;
        round.delete(address);
        running += 1;
        runningFor.add(address);
        // In a turn of its own, not within the answer of this request.
        setImmediate(() => {
          running -= 1;
          runningFor.delete(address);
          enter(next);
        });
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

  // A waiting request whose client went: it leaves its line, and the next
  // request of its address takes its place in the round.
  const forget = (entry) => {
    if (round.get(entry.address) === entry) {
      const next = nextOf(entry.address);
      if (next) round.set(entry.address, next);
      else round.delete(entry.address);
      return;
    }
    const line = behind.get(entry.address);
    const index = line ? line.indexOf(entry) : -1;
    if (index < 0) return;
    line.splice(index, 1);
    if (line.length === 0) behind.delete(entry.address);
  };

  const refuse = (response) => response.status(429).set('Retry-After', '1').json({
    code: CONNECTION_FAILED,
    error: `The server is busy with ${name}; try again in a moment`,
  });

  return (request, response, next) => {
    // The peer's own address: no header a client sends can choose it.
    const address = request.socket.remoteAddress || '';
    // A waiting request goes on in its own context (the budget of its
    // finds lives there, database.js), not in that of the one it follows.
    const entry = { address, response, next: AsyncResource.bind(next), gone: false };
    // "close" comes once: after the answer, or when the client went first.
    response.once('close', () => {
      entry.gone = true;
      forget(entry);
    });
    if (holdsPlace(address)) {
      const line = behind.get(address) || [];
      if (line.length >= waiting) return refuse(response);
      line.push(entry);
      behind.set(address, line);
      return undefined;
    }
    if (running < atOnce) return enter(entry);
    if (round.size >= waiting) return refuse(response);
    round.set(address, entry);
    return undefined;
  };
}

module.exports = { createRequestGate };
