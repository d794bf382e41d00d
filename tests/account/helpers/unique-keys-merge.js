'use strict';
// Checks the merge of doubles that comes before the backend's unique keys,
// on the test backend's own database, inside one transaction that is rolled
// back: the backend's tables end as they were. Doubles are planted straight
// into the tables (with the unique indexes dropped, as on a backend that
// earlier versions filled). Prints each failed check; exits 1 when any.
//   node unique-keys-merge.js <backend config.json> <tools folder>
const path = require('path');
const fs = require('fs');

const [configFile, tools] = process.argv.slice(2);
const toolsDir = path.resolve(tools);
const config = JSON.parse(fs.readFileSync(configFile, 'utf8'));
const pgp = require(path.join(toolsDir, 'parse-server', 'node_modules', 'pg-promise'))();
const { enforceUniqueKeys } = require(path.join(toolsDir, 'parse-server', 'unique-keys'));
const { uniqueKeys } = require(path.join(toolsDir, 'parse-server', 'schema'));

const user = 'mergeUser1';
const other = 'mergeUser2';
const at = (minute) => new Date(Date.UTC(2026, 4, 4, 9, minute));
const failures = [];
const expectEqual = (what, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${what}: got ${a}, expected ${e}`);
};

class RolledBack extends Error {}

async function check(t) {
  for (const className of Object.keys(uniqueKeys)) {
    await t.none('LOCK TABLE $1:name IN ACCESS EXCLUSIVE MODE', [className]);
    for (const { indexname } of await t.any('SELECT indexname FROM pg_indexes WHERE tablename = $1', [className])) {
      if (indexname.startsWith(`${className}_unique_`)) await t.none('DROP INDEX $1:name', [indexname]);
    }
  }
  const round = (objectId, owner, archiveId, minute) => t.none(
    'INSERT INTO "User_Archive_Data" ("objectId", "createdAt", "updatedAt", "user_id", "scorecardImageId", "title") VALUES ($1, $2, $2, $3, $4, $1)',
    [objectId, at(minute), owner, archiveId]);
  const file = (objectId, roundId, type, minute) => t.none(
    'INSERT INTO "User_Archive_Files" ("objectId", "createdAt", "updatedAt", "user_id", "archive_id", "file_type") VALUES ($1, $2, $2, $3, $4, $5)',
    [objectId, at(minute), user, roundId, type]);
  const types = ['data', 'csv', 'png', 'html'];
  // A: the copy with every file stays, though the other was created later.
  await round('mA1', user, 'ARCH-A', 1);
  for (const type of types) await file(`fA1${type}`, 'mA1', type, 1);
  await round('mA2', user, 'ARCH-A', 2);
  await file('fA2png', 'mA2', 'png', 2);
  // B: two halves of a round; the one created last stays and takes the
  // other's files.
  await round('mB1', user, 'ARCH-B', 1);
  await file('fB1data', 'mB1', 'data', 1);
  await file('fB1csv', 'mB1', 'csv', 1);
  await round('mB2', user, 'ARCH-B', 2);
  await file('fB2png', 'mB2', 'png', 2);
  await file('fB2html', 'mB2', 'html', 2);
  // Rounds without an archive id (none, or empty) are no doubles; nor is
  // another user's round of the same archive id.
  await round('mC1', user, null, 1);
  await round('mC2', user, null, 2);
  await round('mD1', user, '', 1);
  await round('mD2', user, '', 2);
  await round('mX1', other, 'ARCH-A', 3);
  // E: one file type twice; the file created last stays.
  await round('mE1', user, 'ARCH-E', 1);
  await file('fE1', 'mE1', 'csv', 1);
  await file('fE2', 'mE1', 'csv', 2);

  // Favourites: of a player's name, of a club, the copy created last
  // stays (as the app picks it); another user's, and players without a
  // name, are no doubles.
  const player = (objectId, owner, name, minute) => t.none(
    'INSERT INTO "User_Favorites_Players" ("objectId", "createdAt", "updatedAt", "user_id", "player_name") VALUES ($1, $2, $2, $3, $4)',
    [objectId, at(minute), owner, name]);
  const club = (objectId, owner, clubId, minute) => t.none(
    'INSERT INTO "User_Favorites_Club" ("objectId", "createdAt", "updatedAt", "user_id", "club_id") VALUES ($1, $2, $2, $3, $4)',
    [objectId, at(minute), owner, clubId]);
  await player('pBen2', user, 'Ben', 2);
  await player('pBen1', user, 'Ben', 1);
  await player('pCleo', user, 'Cleo', 1);
  await player('pNone1', user, '', 1);
  await player('pNone2', user, '', 2);
  await player('pBenX', other, 'Ben', 3);
  await club('cLinks1', user, 'gLinks', 1);
  await club('cLinks2', user, 'gLinks', 2);
  await club('cLinksX', other, 'gLinks', 3);

  const done = await enforceUniqueKeys(t, uniqueKeys);
  expectEqual('merged', done.map(({ className, merged }) => [className, merged]),
    [['User_Archive_Data', 2], ['User_Archive_Files', 1], ['User_Favorites_Players', 1], ['User_Favorites_Club', 1]]);
  expectEqual('players', await t.map(
    'SELECT "objectId" FROM "User_Favorites_Players" WHERE "user_id" IN ($1, $2) ORDER BY "objectId"',
    [user, other], (row) => row.objectId), ['pBen2', 'pBenX', 'pCleo', 'pNone1', 'pNone2']);
  expectEqual('clubs', await t.map(
    'SELECT "objectId" FROM "User_Favorites_Club" WHERE "user_id" IN ($1, $2) ORDER BY "objectId"',
    [user, other], (row) => row.objectId), ['cLinks2', 'cLinksX']);
  const rounds = await t.map(
    'SELECT "objectId" FROM "User_Archive_Data" WHERE "user_id" IN ($1, $2) ORDER BY "objectId"',
    [user, other], (row) => row.objectId);
  expectEqual('rounds', rounds, ['mA1', 'mB2', 'mC1', 'mC2', 'mD1', 'mD2', 'mE1', 'mX1']);
  const files = await t.map(
    `SELECT "archive_id" || ':' || "file_type" || ':' || "objectId" AS f FROM "User_Archive_Files"
      WHERE "user_id" = $1 ORDER BY 1`, [user], (row) => row.f);
  expectEqual('files', files, [
    'mA1:csv:fA1csv', 'mA1:data:fA1data', 'mA1:html:fA1html', 'mA1:png:fA1png',
    'mB2:csv:fB1csv', 'mB2:data:fB1data', 'mB2:html:fB2html', 'mB2:png:fB2png',
    'mE1:csv:fE2']);
  // The keys hold from now on.
  for (const [what, plant] of [
    ['a second round of an archive id', () => round('mA3', user, 'ARCH-A', 4)],
    ['a second file of a type', () => file('fA3', 'mA1', 'png', 4)],
    ['a second player of a name', () => player('pBen3', user, 'Ben', 4)],
    ['a second favourite of a club', () => club('cLinks3', user, 'gLinks', 4)],
  ]) {
    try {
      await t.tx(plant);
      failures.push(`${what} was accepted`);
    } catch (error) {
      expectEqual(`${what}: database error`, error.code, '23505');
    }
  }
  await t.tx(() => round('mC3', user, null, 4)).catch((error) => failures.push(`a round without an archive id: ${error.message}`));
  throw new RolledBack();
}

pgp(config.databaseURI).tx(check)
  .catch((error) => {
    if (!(error instanceof RolledBack)) failures.push(`error: ${error.stack || error}`);
  })
  .finally(() => {
    for (const failure of failures) console.error(failure);
    pgp.end();
    process.exit(failures.length === 0 ? 0 : 1);
  });
