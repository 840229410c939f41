#pragma once
// The seven pieces as they enter the well: (row, column) of blocks 0 to 3.
// Block 1 is the pivot of every turn; type 4, the square, never turns.
#include <array>

struct PiecePlace {
    int row;
    int column;
};

constexpr int PieceTypes = 7;
constexpr int SquarePiece = 4;

constexpr std::array<std::array<PiecePlace, 4>, PieceTypes> PieceTable = {{
    {{{0, 4}, {0, 5}, {0, 6}, {0, 7}}}, // ####
    {{{0, 4}, {0, 5}, {1, 4}, {2, 4}}}, // ## / #. / #.
    {{{0, 4}, {0, 5}, {1, 5}, {2, 5}}}, // ## / .# / .#
    {{{0, 4}, {1, 4}, {1, 5}, {2, 4}}}, // #. / ## / #.
    {{{0, 4}, {0, 5}, {1, 4}, {1, 5}}}, // ## / ##
    {{{0, 4}, {0, 5}, {1, 5}, {1, 6}}}, // ##. / .##
    {{{1, 4}, {1, 5}, {0, 5}, {0, 6}}}, // .## / ##.
}};
