#pragma once

#include "SyncObjects.h"

#include <map>
#include <set>
#include <vector>

// Rounds the backend holds more than once. Before rounds carried their
// archive id, a synchronisation that ended between creating a round and
// noting its id made the round again at the next launch, and a second
// device took both copies. Two rounds are copies of one when they carry the
// same archive id, or when one of them carries none and both have the same
// title, subtitle, info and date added (a round without that date is never
// taken for a copy: two rounds on one course on one day may share the rest).
// Of each round the copy created last stays: the one its device noted, as a
// lost creation always came before the one made again. Every device picks
// the same copy. An id listed twice is one round, never a copy of itself.
// Stateless; any thread.
namespace RoundCopies {

// Each round that is a further copy of another one on the list, with the id
// of the copy that stays.
std::map<QString, QString> keptFor(const std::vector<SyncObjects::Archive> &rounds);
// The ids of the further copies.
std::set<QString> extraCopies(const std::vector<SyncObjects::Archive> &rounds);

} // namespace RoundCopies
