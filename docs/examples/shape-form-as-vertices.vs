T  Room corner from plane shapes, in the vertex form
F 3
V 1   5 0 0
V 2   5 4 0
V 3   0 4 0
V 4   0 0 0
V 5   0 4 2.5
V 6   0 4 0
V 7   5 4 0
V 8   5 4 2.5
V 9   5 4 2.5
V 10  5 4 0
V 11  5 0 0
V 12  5 0 2.5
V 13  4 3 0
V 14  2 3 0
V 15  3 2 0
V 16  2 1 0.5
V 17  1 1 0.5
V 18  1 0.5 1.3660254
V 19  2 0.5 1.3660254
S 1   1 2 3 4    0 0  0.90  floor
S 2   5 6 7 8    0 0  0.85  north
S 3   9 10 11 12 0 0  0.85  east
S 4   13 14 15 0 1 0  0.60  rug
O 5   16 17 18 19
E
