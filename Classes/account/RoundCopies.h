#pragma once

#include "SyncObjects.h"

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
// the same copy.
// Stateless; any thread.
namespace RoundCopies {

// The ids of the rounds that are a further copy of another one on the list.
std::set<QString> extraCopies(const std::vector<SyncObjects::Archive> &rounds);

} // namespace RoundCopies
