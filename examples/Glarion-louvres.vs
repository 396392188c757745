T  Louvres: six stacked plates at small tilts and a canopy above
F 3
! Plates 3.2 m x 2.2 m, one metre apart in height, each tilted by up to
! 12 degrees about x and y; plates 3 and 6 face down. Their projections
! overlap in most views, so their order is found pairwise.
! plate 1
V  1  -1.58443  -1.07596   0.45138
V  2   1.58443  -1.07596   0.0060259
V  3   1.58443   1.07596  -0.45138
V  4  -1.58443   1.07596  -0.0060259
! plate 2
V  5  -1.22569  -0.85      0.722163
V  6   1.92569  -0.85      1.27784
V  7   1.92569   1.35      1.27784
V  8  -1.22569   1.35      0.722163
! plate 3
V  9  -0.884429 -0.575962  1.99397
V 10   2.28443  -0.575962  1.54862
V 11   2.28443   1.57596   2.00603
V 12  -0.884429  1.57596   2.45138
! plate 4
V 13  -0.525692 -0.325962  2.95087
V 14   2.62569  -0.325962  3.50654
V 15   2.62569   1.82596   3.04913
V 16  -0.525692  1.82596   2.49346
! plate 5
V 17  -0.184429 -0.1       4.22268
V 18   2.98443  -0.1       3.77732
V 19   2.98443   2.1       3.77732
V 20  -0.184429  2.1       4.22268
! plate 6
V 21   0.174308  0.174038  4.49346
V 22   3.32569   0.174038  5.04913
V 23   3.32569   2.32596   5.50654
V 24   0.174308  2.32596   4.95087
! canopy (a triangle)
V 25  -0.5      -1.0       6.6
V 26   2.8      -0.3       6.4
V 27   1.2       1.6       6.9
!  nr  v1  v2  v3  v4  base cmb  emit  name
S   1   1   2   3   4    0   0   0.90  plate1
S   2   5   6   7   8    0   0   0.90  plate2
S   3   9  12  11  10    0   0   0.90  plate3
S   4  13  14  15  16    0   0   0.90  plate4
S   5  17  18  19  20    0   0   0.90  plate5
S   6  21  24  23  22    0   0   0.90  plate6
O   7  25  26  27   0
E
