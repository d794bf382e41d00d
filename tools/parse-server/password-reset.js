'use strict';
// Password-reset requests that tell nothing about an address. parse-server
// looks the address up, stores a reset token and hands the mail over before
// it answers, so a registered address took measurably longer than an unknown
// one. Here the request is answered as soon as its form is checked (what
// the answer depends on is the request alone), and the look-up, the token
// and the mail follow. Each address gets at most `mailsPerHour` of them:
// the limits per client address let anybody with many addresses flood an
// owner's mailbox. And at most `capacity` addresses get them in an hour.
// Only an address that gets a mail counts: made-up addresses, looked up
// first, take no place, so no flood of them keeps a golfer's mail back.
const crypto = require('crypto');
const Parse = require('parse/node').Parse;

const hourMs = 60 * 60 * 1000;

// Addresses that were mailed a reset within the last hour, with the times
// they were. An address stays until its last mail is an hour old, so that
// no flood of other addresses lifts its limit within that hour; when
// `capacity` addresses are in, a further one gets no mail until the oldest
// have passed their hour (the answer is the same, so nobody learns of it).
// Keys are hashes of the address in lower case: every spelling of an
// address counts alike, and an attacker's addresses of 8,192 characters
// cost no more than short ones.
function createAddressLimit({ perHour, capacity, now = Date.now }) {
  // In the order of each address's last mail, the oldest first.
  const mailed = new Map();
  return (address) => {
    const key = crypto.createHash('sha256').update(address.toLowerCase()).digest('base64');
    const time = now();
    for (const [oldest, times] of mailed) {
      if (time - times[times.length - 1] < hourMs) break;
      mailed.delete(oldest);
    }
    const times = (mailed.get(key) || []).filter((at) => time - at < hourMs);
    if (times.length >= perHour || (times.length === 0 && mailed.size >= capacity)) return false;
    times.push(time);
    mailed.delete(key);
    mailed.set(key, times);
    return true;
  };
}

// Whether parse-server would mail a reset to `email`: the user it looks up
// (by e-mail, or by user name where a user has no e-mail).
async function hasAccount(config, email) {
  const Auth = require('parse-server/lib/Auth');
  const found = await config.database.find('_User',
    { $or: [{ email }, { username: email, email: { $exists: false } }] },
    { limit: 1, keys: ['objectId'] }, Auth.maintenance(config));
  return found.length > 0;
}

// Replaces parse-server's reset handler on `UsersRouter` (its class, before
// the server starts).
function answerResetsFirst(UsersRouter, { mailsPerHour = 3, capacity = 10000 } = {}) {
  const original = UsersRouter.prototype.handleResetRequest;
  const allow = createAddressLimit({ perHour: mailsPerHour, capacity });
  let queue = Promise.resolve();
  UsersRouter.prototype.handleResetRequest = function handleResetRequest(request) {
    // The same refusals as parse-server's, for what the request alone shows.
    this._throwOnBadEmailConfig(request);
    const { email, token } = request.body || {};
    if (!email && !token) throw new Parse.Error(Parse.Error.EMAIL_MISSING, 'you must provide an email');
    if (token && typeof token !== 'string') throw new Parse.Error(Parse.Error.INVALID_VALUE, 'token must be a string');
    if (!token && typeof email !== 'string') {
      throw new Parse.Error(Parse.Error.INVALID_EMAIL_ADDRESS, 'you must provide a valid email string');
    }
    // After the answer has gone (it is written before the next turn), one
    // reset after another in the order they came: a flood of them makes one
    // look-up at a time, not one each at once, and the limit is asked in
    // the same turn as the mail is started.
    const answered = () => new Promise((resolve) => setImmediate(resolve));
    queue = queue.then(answered).then(async () => {
      if (typeof email === 'string' && (!(await hasAccount(request.config, email)) || !allow(email))) return;
      await original.call(this, request);
    }).catch((error) => {
      const reason = error && error.message ? error.message : String(error);
      console.error(`parse-server: a password reset failed: ${reason}`);
    });
    return Promise.resolve({ response: {} });
  };
}

module.exports = { answerResetsFirst, createAddressLimit };
