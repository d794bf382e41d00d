'use strict';
// The time a signed-in user's request takes while others send the most
// costly requests the backend accepts (or the costliest it should refuse,
// such as a find in the body of a GET), beside the time it takes on a quiet
// backend. Run by bench/backend_stalls.sh, which starts the backend.
//
//   node bench/backend_stalls.js <backend folder> [seconds per kind] [attackers] [crowd] [connections]
//
// Every attacker sends one kind of request over and over, each as soon as
// the last was answered; the user meanwhile asks for its favourite players
// (the synchronisation's find) over and over. An attacker's request that is
// not accepted (no 2xx, or a 4xx that is no wrong password) stops the run:
// refused requests are cheap, and the figures would say nothing. Kinds that
// the backend may refuse say so; any answer but a 5xx counts for them.
// Then a crowd of clients (default 16), each from a loopback address of
// its own, sends the costliest finds the backend accepts. Last, many
// connections (default 36) from one address send them, and the app's own
// find of a club's holes (a find with subqueries too, which waits for its
// turn among them) is timed instead of the user's: it must never be refused.
// The last three lines are the goals', as scripts/bench.sh reads them:
//   BENCH_SUMMARY<TAB>what<TAB>worst ms<TAB>quiet<TAB>quiet worst ms<TAB>ratio<TAB>goal<TAB>met
const fs = require('fs');
const http = require('http');
const path = require('path');

const goalMs = 100;
const [folder, secondsText = '10', attackersText = '4', spreadText = '16', connectionsText = '36']
  = process.argv.slice(2);
if (!folder) {
  console.error('usage: node bench/backend_stalls.js <backend folder> [seconds per kind] [attackers] [crowd] '
    + '[connections]');
  process.exit(2);
}
const seconds = Number(secondsText);
const attackers = Number(attackersText);
const spread = Number(spreadText);
const connections = Number(connectionsText);
const config = JSON.parse(fs.readFileSync(path.join(folder, 'config.json'), 'utf8'));
const keys = { 'X-Parse-Application-Id': config.appId, 'X-Parse-Client-Key': config.clientKey };
// Each client keeps its connection, as the app's does.
const agent = new http.Agent({ keepAlive: true });

// One request below /parse; any method may carry a body (fetch refuses one
// with a GET). `via` is the agent of a client with an address of its own.
function call(method, route, body, headers = {}, via = agent) {
  const started = performance.now();
  const bytes = body === undefined ? undefined : Buffer.from(typeof body === 'string' ? body : JSON.stringify(body));
  return new Promise((resolve, reject) => {
    const request = http.request({
      host: '127.0.0.1', port: config.port, path: `/parse${route}`, method, agent: via, timeout: 60000,
      headers: { ...keys, 'Content-Type': 'application/json', ...(bytes ? { 'Content-Length': bytes.length } : {}),
        ...headers },
    }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({
        status: response.statusCode, text: Buffer.concat(chunks).toString('utf8'), ms: performance.now() - started,
      }));
      response.on('error', reject);
    });
    request.on('timeout', () => request.destroy(new Error(`${method} ${route}: no answer within 60 s`)));
    request.on('error', reject);
    request.end(bytes);
  });
}

function expectOk(answer, what) {
  if (answer.status >= 300) throw new Error(`${what}: ${answer.status} ${answer.text.slice(0, 200)}`);
  return JSON.parse(answer.text);
}

const percentile = (values, share) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))];
};
const figures = (values) => `median ${percentile(values, 0.5).toFixed(1)} ms, 95% ${percentile(values, 0.95).toFixed(1)} ms, `
  + `worst ${Math.max(...values).toFixed(1)} ms (${values.length} requests)`;

async function signUp(stem) {
  const address = `${stem}-${Date.now()}-${Math.random().toString(36).slice(2)}@example.com`;
  const made = expectOk(await call('POST', '/users', { username: address, email: address, password: 'stall-bench' }),
    'sign-up');
  return { address, session: made.sessionToken };
}

// The directory holds a page of clubs, as the app reads them.
async function seedClubs() {
  const master = { 'X-Parse-Master-Key': config.masterKey };
  const existing = expectOk(await call('GET', '/classes/golf_clubs?count=1&limit=0', undefined, master), 'count');
  for (let i = existing.count; i < 1000; i += 20) {
    await Promise.all(Array.from({ length: 20 }, (_, j) => call('POST', '/classes/golf_clubs', {
      full_official_name: `Golfclub Stall Bench ${i + j} (sample)`, city_town: 'Hannover', zip_code: '30159',
      address_1: 'Am Golfplatz 1', phone: '+49 511 000000', email: 'info@example.com', website: 'https://example.com',
      club_location: { latitude: 52.37 + j / 1000, longitude: 9.73 + i / 100000 },
      location: { __type: 'GeoPoint', latitude: 52.37 + j / 1000, longitude: 9.73 + i / 100000 },
    }, master)));
  }
}

// A club of two courses, each with two tees of 18 holes, as the app reads
// it: its find of the club's holes (subqueries of the courses and tees).
async function seedClubWithHoles() {
  const master = { 'X-Parse-Master-Key': config.masterKey };
  const pointer = (className, objectId) => ({ __type: 'Pointer', className, objectId });
  const club = expectOk(await call('POST', '/classes/golf_clubs',
    { full_official_name: 'Golfclub Holes Bench (sample)', city_town: 'Hannover' }, master), 'a club');
  for (let c = 0; c < 2; c++) {
    const course = expectOk(await call('POST', '/classes/golf_courses',
      { name: `Course ${c + 1}`, golf_clubs_id: pointer('golf_clubs', club.objectId) }, master), 'a course');
    for (let t = 0; t < 2; t++) {
      const tee = expectOk(await call('POST', '/classes/golf_courses_data', {
        active: 1, slope_rating: 125, course_rating: 71.9, golf_courses_id: pointer('golf_courses', course.objectId),
      }, master), 'a tee');
      await Promise.all(Array.from({ length: 18 }, (_, h) => call('POST', '/classes/golf_courses_holes', {
        number: h + 1, par: 4, hcp: h + 1, meter: 350, golf_courses_data_id: pointer('golf_courses_data', tee.objectId),
      }, master)));
    }
  }
  return club.objectId;
}

// The app's find of a club's holes, as it sends it.
const holesOfClub = (clubId) => {
  const inQuery = (className, where) => ({ $inQuery: { className, where } });
  const courses = { golf_clubs_id: { __type: 'Pointer', className: 'golf_clubs', objectId: clubId } };
  const tees = { golf_courses_id: inQuery('golf_courses', courses), active: 1 };
  const where = { golf_courses_data_id: inQuery('golf_courses_data', tees) };
  return ['POST', '/classes/golf_courses_holes', JSON.stringify({ _method: 'GET', where })];
};

// The costliest finds the backend accepts: subqueries that match as many
// clubs together as one request may (1,000), as ten subqueries (as many as
// one query may hold) of 100 clubs each, or as one of 1,000.
const subqueriesOfClubs = (count, pattern) => ['POST', '/classes/golf_courses', JSON.stringify({ _method: 'GET',
  where: { $or: Array.from({ length: count }, () => ({ golf_clubs_id: { $inQuery: { className: 'golf_clubs',
    where: { full_official_name: { $regex: pattern } } } } })) } })];
const costliest = {
  'find: 10 subqueries of 100 clubs each': subqueriesOfClubs(10, 'Bench \\d{1,2} \\('),
  'find: one subquery of 1,000 clubs': subqueriesOfClubs(1, 'Bench \\d{1,3} \\('),
};

// The kinds of request, each as large or as wide as the backend accepts.
function kinds(attacker) {
  const find = (where, extra = {}) => ['POST', '/classes/golf_clubs', JSON.stringify({ _method: 'GET', where, ...extra })];
  const text = (length) => 'x'.repeat(length);
  // Three bytes each in UTF-8: the largest text of a save.
  const wide = (length) => '\u20ac'.repeat(length);
  return {
    // parse-server merged a GET's body into the find, past every bound:
    // 5,800 branches took up to 0.4 s each. Refused now, but read first.
    'GET with a body: $or of 5,800 branches (refused)': () => ['GET', '/classes/golf_clubs',
      JSON.stringify({ where: { $or: Array.from({ length: 5800 }, (_, b) => ({ city_town: `x${b}` })) } }), {},
      { mayBeRefused: true }],
    ...Object.fromEntries(Object.entries(costliest).map(([kind, request]) => [kind, () => request])),
    'find: $in of 1,000 values of 60 characters': () =>
      find({ full_official_name: { $in: Array.from({ length: 1000 }, (_, i) => `${i}`.padStart(60, 'v')) } }),
    'find: $or of 100 branches, 10 values each': () =>
      find({ $or: Array.from({ length: 100 }, (_, b) => ({
        city_town: { $in: Array.from({ length: 10 }, (_, i) => `${b}.${i}`) },
      })) }),
    'find: $or of 10 patterns': () =>
      find({ $or: Array.from({ length: 10 }, (_, b) => ({ full_official_name: { $regex: `Bench ${b}\\d*9$`, $options: 'i' } })) }),
    'find: $or nested 9 deep': () => {
      let where = { city_town: 'x' };
      for (let i = 0; i < 9; i++) where = { $or: [where, { city_town: `y${i}` }] };
      return find(where);
    },
    'find: a text of 8,192 characters, as a pattern': () =>
      find({ full_official_name: { $regex: text(8192) } }),
    // The backend gives at most 100 a page, whatever the request asks.
    'find: a page of clubs (1,000 asked)': () => ['GET', '/classes/golf_clubs?limit=1000'],
    'find: the clubs nearest a place (1,000 asked)': () => ['GET', `/classes/golf_clubs?limit=1000&where=${encodeURIComponent(
      JSON.stringify({ location: { $nearSphere: { __type: 'GeoPoint', latitude: 52.4, longitude: 9.7 } } }))}`],
    'save: a round of three texts of 8,192 characters (74 KB)': () =>
      ['POST', '/classes/User_Archive_Data', JSON.stringify({
        title: wide(8192), subtitle: wide(8192), info: wide(8192),
      }), { 'X-Parse-Session-Token': attacker.session }],
    'log-in with a wrong password': () =>
      ['POST', '/login', JSON.stringify({ username: attacker.address, password: 'wrong-password' })],
  };
}

async function measureUser(user, until) {
  const times = [];
  while (performance.now() < until) {
    const answer = await call('GET', '/classes/User_Favorites_Players?limit=100', undefined,
      { 'X-Parse-Session-Token': user.session });
    expectOk(answer, 'the user\'s request');
    times.push(answer.ms);
  }
  return times;
}

// The app's find of a club's holes, over and over; a refusal stops the run.
function measureHoles(clubId) {
  const [method, route, body] = holesOfClub(clubId);
  return async (until) => {
    const times = [];
    while (performance.now() < until) {
      const answer = await call(method, route, body);
      if (expectOk(answer, 'the app\'s find of a club\'s holes').results.length !== 72) {
        throw new Error('the app\'s find of a club\'s holes: not all 72 holes');
      }
      times.push(answer.ms);
    }
    return times;
  };
}

async function main() {
  await seedClubs();
  const clubWithHoles = await seedClubWithHoles();
  const user = await signUp('user');
  for (let i = 0; i < 20; i++) {
    expectOk(await call('POST', '/classes/User_Favorites_Players', { player_name: `Player ${i}`, handicap: 12.3 },
      { 'X-Parse-Session-Token': user.session }), 'a favourite');
  }
  const team = [];
  for (let i = 0; i < attackers; i++) team.push(await signUp('attacker'));

  // Warm up, then the quiet figure.
  await measureUser(user, performance.now() + 1000);
  const quiet = await measureUser(user, performance.now() + seconds * 1000);
  console.log(`quiet: ${figures(quiet)}`);

  let worst = 0;
  let worstKind = '';
  for (const kind of Object.keys(kinds(team[0]))) {
    const times = await underAttack(user, kind, team.map((attacker) => ({ request: kinds(attacker)[kind](), via: agent })));
    const kindWorst = Math.max(...times);
    if (kindWorst > worst) {
      worst = kindWorst;
      worstKind = kind;
    }
  }
  console.log(`worst wait at ${attackers} attackers: ${worst.toFixed(1)} ms (${worstKind}); goal < ${goalMs} ms: `
    + `${worst < goalMs ? 'met' : 'missed'}`);
  const quietWorst = Math.max(...quiet);
  summary(`signed-in user's worst wait beside ${attackers} attackers`, worst, quietWorst);

  // Many clients, each from an address of its own as a crowd of machines
  // would be (the limits per client address let each of them on), sending
  // the costliest finds, half of them each kind.
  const costliestKinds = Object.values(costliest);
  const crowd = Array.from({ length: spread }, (_, i) => ({ request: costliestKinds[i % costliestKinds.length],
    via: new http.Agent({ keepAlive: true, localAddress: `127.0.0.${i + 2}` }) }));
  const crowdWorst = Math.max(...await underAttack(user,
    `the costliest finds from ${spread} clients of their own addresses`, crowd));
  summary(`signed-in user's worst wait beside ${spread} clients sending the costliest finds`, crowdWorst, quietWorst);

  // Many connections from one address, sending the costliest finds (the
  // gate refuses those beyond the address's share: they may be refused),
  // beside the app's own find of a club's holes, which meets the same gate.
  const holes = measureHoles(clubWithHoles);
  await holes(performance.now() + 1000);
  const quietHoles = await holes(performance.now() + seconds * 1000);
  console.log(`the app's find of a club's holes, quiet: ${figures(quietHoles)}`);
  const oneAddress = new http.Agent({ keepAlive: true, localAddress: '127.0.0.5' });
  const connectionsOfOne = Array.from({ length: connections }, (_, i) => ({
    request: [...costliestKinds[i % costliestKinds.length], {}, { mayBeRefused: true }], via: oneAddress }));
  const oneAddressWorst = Math.max(...await underAttack(holes,
    `the costliest finds from ${connections} connections of one address`, connectionsOfOne));
  summary(`the app's find of a club's holes: worst wait beside ${connections} connections of one address`,
    oneAddressWorst, Math.max(...quietHoles));
  if (worst >= goalMs || crowdWorst >= goalMs || oneAddressWorst >= goalMs) process.exitCode = 1;
}

// The user's request times (or those of `measure(until)`) while `senders`
// ({request, via}) send their request over and over, each as soon as the
// last was answered.
async function underAttack(measure, kind, senders) {
  let stop = false;
  let sent = 0;
  let refused = 0;
  const loops = senders.map(async ({ request, via }) => {
    const [method, route, body, headers, { mayBeRefused = false } = {}] = request;
    while (!stop) {
      const answer = await call(method, route, body, headers, via);
      const wrongPassword = answer.status === 404 && kind.startsWith('log-in');
      const refusedAsItMay = mayBeRefused && answer.status >= 400 && answer.status < 500;
      if (answer.status === 429) refused += 1;
      if (answer.status >= 300 && !wrongPassword && !refusedAsItMay) {
        throw new Error(`${kind}: not accepted (${answer.status} ${answer.text.slice(0, 200)})`);
      }
      sent += 1;
    }
  });
  const started = performance.now();
  const until = started + seconds * 1000;
  const times = await (typeof measure === 'function' ? measure(until) : measureUser(measure, until));
  stop = true;
  await Promise.all(loops);
  const rate = sent / ((performance.now() - started) / 1000);
  console.log(`${kind}: ${figures(times)}; ${rate.toFixed(1)} attacks/s`
    + `${refused > 0 ? `, ${(100 * refused / sent).toFixed(0)}% of them refused` : ''}`);
  return times;
}

// The goal's line, as scripts/bench.sh reads it.
function summary(what, worst, quietWorst) {
  console.log(['BENCH_SUMMARY', what, worst.toFixed(3), 'quiet backend', quietWorst.toFixed(3),
    `${(worst / quietWorst).toFixed(3)}x`, `< ${goalMs} ms`, worst < goalMs ? 'yes' : 'no'].join('\t'));
}

main().catch((error) => {
  console.error('backend_stalls:', error.message);
  process.exit(2);
});
