#pragma once

#include "RulesContent.h"
#include "RulesStore.h"

// Row readers shared by the content access and its search index.
namespace rules {

// A location from five columns starting at first: pk, name, label,
// backgroundcolor, iconfile.
inline Location locationFrom(const RulesStore::Statement &st, int first)
{
    Location location;
    location.pk = st.int64(first);
    location.name = st.text(first + 1);
    location.label = st.text(first + 2);
    location.backgroundcolor = st.text(first + 3);
    location.iconfile = st.text(first + 4);
    return location;
}

} // namespace rules
