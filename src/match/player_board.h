#pragma once

#include <vector>

namespace fintide {

class Gui;
class Network;
struct NetworkPlayer;

// The columns of a board of player rows. Each is as wide as its widest text of the frame (the
// label's padding included), so the rows line up and no name, score or ping is cut however
// long the match runs; a width given beforehand is kept as the column's least.
struct BoardColumns {
    const char* score_caption = "SCORE: ";
    bool deaths = false;                             // a DEATHS column after the score
    float name = 0, score = 0, death = 0, ping = 0;  // pixels
};

// `least` widened to the texts of `rows`.
BoardColumns measure_board(const Gui& gui, const std::vector<const NetworkPlayer*>& rows,
                           BoardColumns least);
// How wide a row of these columns is in style "box", its margins included: the least width
// of an area that holds the board.
float board_width(Gui& gui, const BoardColumns& columns);
// One row in style "box": name, score (and deaths) in `columns`, then the ping at the right;
// the local player's in yellow.
void draw_player_row(Gui& gui, const Network& net, const NetworkPlayer& p,
                     const BoardColumns& columns);
// A spectator's row: the name at its own width, the ping at the right.
void draw_spectator_row(Gui& gui, const Network& net, const NetworkPlayer& p);

}  // namespace fintide
