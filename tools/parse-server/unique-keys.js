'use strict';
// Unique keys of the user's synchronised classes, kept by the database
// itself: a second object with the same key (a create sent twice by a
// retry, an answer that was lost, or another device) is refused, and
// parse-server answers it with its duplicate-value error (code 137), which
// the app reads as "adopt the object the backend holds".
//
// Doubles that earlier versions of the app made are merged before an index
// is made: of each group the most whole object stays (the class's rule, then
// the one created last, as the app itself chooses), what the others hold and
// it lacks moves over to it, then the others go. Empty keys (rounds stored
// before rounds carried their archive id) are no key: such objects may share them.

// How to merge the doubles of a class: `rank` orders a group's objects,
// best first (SQL on the row "o"); `merge(t, kept, dropped)` moves over what
// the dropped ones hold that the kept one lacks, before they are deleted.
const mergeRules = {
  // The round with the most of its files stays; a file type only a dropped
  // copy has moves to it, and the copies' other file records go with them
  // (their stored files are the kept round's own by then).
  User_Archive_Data: {
    rank: `(SELECT count(DISTINCT f."file_type") FROM "User_Archive_Files" f
             WHERE f."archive_id" = o."objectId") DESC`,
    merge: async (t, kept, dropped) => {
      await t.none(`UPDATE "User_Archive_Files" f SET "archive_id" = $1
          WHERE f."archive_id" IN ($2:csv)
            AND f."file_type" NOT IN (SELECT k."file_type" FROM "User_Archive_Files" k
                                      WHERE k."archive_id" = $1 AND k."file_type" IS NOT NULL)`,
      [kept, dropped]);
      await t.none('DELETE FROM "User_Archive_Files" WHERE "archive_id" IN ($1:csv)', [dropped]);
    },
  },
};

function indexName(className, fields) {
  return `${className}_unique_${fields.join('_')}`;
}

async function columnTypes(t, className) {
  const rows = await t.any(
    'SELECT column_name, data_type FROM information_schema.columns WHERE table_name = $1', [className]);
  return new Map(rows.map((row) => [row.column_name, row.data_type]));
}

// A key is there when each of its fields is; a text field also not empty.
function keyPresent(fields, types) {
  return fields.map((field) => {
    const column = `o.${JSON.stringify(field)}`;
    return types.get(field) === 'text' ? `(${column} IS NOT NULL AND ${column} <> '')` : `${column} IS NOT NULL`;
  }).join(' AND ');
}

async function mergeDoubles(t, className, fields, types) {
  const rule = mergeRules[className] || {};
  const key = fields.map((field) => `o.${JSON.stringify(field)}`).join(', ');
  const order = [rule.rank, 'o."createdAt" DESC NULLS LAST', 'o."objectId" DESC'].filter(Boolean).join(', ');
  const groups = await t.any(
    `SELECT array_agg(o."objectId" ORDER BY ${order}) AS ids FROM ${JSON.stringify(className)} o
      WHERE ${keyPresent(fields, types)} GROUP BY ${key} HAVING count(*) > 1`);
  for (const { ids } of groups) {
    const [kept, ...dropped] = ids;
    if (rule.merge) await rule.merge(t, kept, dropped);
    await t.none('DELETE FROM $1:name WHERE "objectId" IN ($2:csv)', [className, dropped]);
  }
  return groups.reduce((count, { ids }) => count + ids.length - 1, 0);
}

// Merges the doubles of each class of `uniqueKeys` (class -> key fields),
// in the table's order, then makes its unique index; each class in one
// transaction, so a failure leaves that class as it was. Returns what it did.
async function enforceUniqueKeys(db, uniqueKeys) {
  const done = [];
  for (const [className, fields] of Object.entries(uniqueKeys)) {
    await db.tx(async (t) => {
      const types = await columnTypes(t, className);
      if (types.size === 0 || fields.some((field) => !types.has(field))) {
        throw new Error(`${className} lacks a field of its unique key (${fields.join(', ')})`);
      }
      // No object may arrive between the merge and the index.
      await t.none('LOCK TABLE $1:name IN SHARE ROW EXCLUSIVE MODE', [className]);
      const merged = await mergeDoubles(t, className, fields, types);
      // A key this table no longer names goes (its index would refuse
      // what the class now allows).
      const name = indexName(className, fields);
      const ours = await t.any('SELECT indexname FROM pg_indexes WHERE tablename = $1', [className]);
      for (const { indexname } of ours) {
        if (indexname.startsWith(`${className}_unique_`) && indexname !== name) {
          await t.none('DROP INDEX $1:name', [indexname]);
        }
      }
      await t.none(`CREATE UNIQUE INDEX IF NOT EXISTS $1:name ON $2:name ($3:name) WHERE ${
        keyPresent(fields, types).replace(/o\./g, '')}`, [name, className, fields]);
      done.push({ className, merged });
    });
  }
  return done;
}

module.exports = { enforceUniqueKeys, indexName };
