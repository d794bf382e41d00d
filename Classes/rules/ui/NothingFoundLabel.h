#pragma once

#include "Label.h"

class TableView;

// The line a search with no hits shows at the top of its empty table, in
// the user's language, so that "nothing found" reads differently from
// "still searching". Hidden until a finished search shows it. Main thread
// only.
class NothingFoundLabel : public Label
{
    Q_OBJECT

public:
    // Over the table's rows, as wide as the table; light text for a dark
    // table (the rule book's), dark text for a light one.
    NothingFoundLabel(TableView *table, bool darkTable);

    // Shown only while a finished search found nothing.
    void showFor(bool searchedWithoutHits);
};
