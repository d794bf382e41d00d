#pragma once

#include "ScorecardModel.h"
#include "SheetArithmetic.h"

#include <QString>

// The table pieces of the HTML scorecard documents: the hole-number column,
// and per player the tee column, the five score columns and the statistics
// columns, each with the sum rows and the differential row. The numbers
// come from SheetArithmetic. Any thread; no state.
class SCHTMLDocGenerator
{
public:
    // Rows of the hole-number column.
    static QString holeHTML(const ScorecardModel &model);
    // Rows of a player's tee column below its two title rows.
    static QString deductionHTML(const ScorecardModel &model, const ScorecardPlayer &player);
    // Cell and table of the five score columns.
    static QString scoreHTML(
        const ScorecardModel &model, const ScorecardPlayer &player, const PlayerSheet &sheet);
    // Cell and table of the statistics columns; "" when the player has none.
    static QString statisticsHTML(
        const ScorecardModel &model, const ScorecardPlayer &player, const PlayerSheet &sheet);

    // The hole column cell of a card (`titleHeight` 70 on screen, 50 in print).
    static QString holeColumn(const ScorecardModel &model, int titleHeight);
    // Everything of one player: name cell, tee, score and statistics columns.
    static QString playerColumns(const ScorecardModel &model, const ScorecardPlayer &player, int nameHeight);

    static QString tableStart(bool spaced);
};
