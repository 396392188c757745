T  Open room: floor and three walls, window in the south wall, block on stands
F 3
C list=1 encl=0
! A room 6 m (x) by 5 m (y) by 3 m (z) without ceiling and without its west
! wall (x = 0), so that a view from the south-west looks inside. Every wall
! faces into the room; the block inside is an obstruction whose faces point
! outward, so it is ordered pairwise in every view.
! corners of the room
V  1   0.0  0.0  0.0
V  2   6.0  0.0  0.0
V  3   6.0  5.0  0.0
V  4   0.0  5.0  0.0
V  5   0.0  0.0  3.0
V  6   6.0  0.0  3.0
V  7   6.0  5.0  3.0
V  8   0.0  5.0  3.0
! window in the south wall (y = 0)
V  9   2.0  0.0  1.0
V 10   2.0  0.0  2.0
V 11   4.0  0.0  2.0
V 12   4.0  0.0  1.0
! block 2 m x 1.5 m x 1 m, 0.5 m above the floor
V 13   2.0  2.0  0.5
V 14   4.0  2.0  0.5
V 15   4.0  3.5  0.5
V 16   2.0  3.5  0.5
V 17   2.0  2.0  1.5
V 18   4.0  2.0  1.5
V 19   4.0  3.5  1.5
V 20   2.0  3.5  1.5
!  nr  v1  v2  v3  v4  base cmb  emit  name
S   1   1   2   3   4    0   0   0.70  floor
S   2   1   5   6   2    0   0   0.85  south
S   3   4   3   7   8    0   0   0.85  north
S   4   2   6   7   3    0   0   0.85  east
S   5   9  10  11  12    2   0   0.92  window
! the block: bottom, top, south, north, west, east
O   6  13  16  15  14
O   7  17  18  19  20
O   8  13  14  18  17
O   9  16  20  19  15
O  10  13  17  20  16
O  11  14  15  19  18
E
