T  Office room, window in the east wall, partition and table
F 3
C list=1 encl=1
! Room 4 m (x) by 3 m (y) by 2.5 m (z); every surface faces into the room.
! corners of the room
V  1   0.0  0.0  0.0
V  2   4.0  0.0  0.0
V  3   4.0  3.0  0.0
V  4   0.0  3.0  0.0
V  5   0.0  0.0  2.5
V  6   4.0  0.0  2.5
V  7   4.0  3.0  2.5
V  8   0.0  3.0  2.5
! window in the east wall (x = 4)
V  9   4.0  1.0  1.0
V 10   4.0  1.0  2.0
V 11   4.0  2.0  2.0
V 12   4.0  2.0  1.0
! free-standing partition in the plane x = 2
V 13   2.0  0.5  0.0
V 14   2.0  1.5  0.0
V 15   2.0  1.5  1.5
V 16   2.0  0.5  1.5
! table top at 0.8 m
V 17   0.5  2.0  0.8
V 18   1.5  2.0  0.8
V 19   1.5  2.8  0.8
V 20   0.5  2.8  0.8
!  nr  v1  v2  v3  v4  base cmb  emit  name
S   1   1   2   3   4    0   0   0.70  floor
S   2   5   8   7   6    0   0   0.90  ceiling
S   3   1   5   6   2    0   0   0.90  wall_south
S   4   3   7   8   4    0   0   0.90  wall_north
S   5   4   8   5   1    0   0   0.90  wall_west
S   6   2   6   7   3    0   0   0.90  wall_east
S   7   9  10  11  12    6   0   0.84  window
! obstructions: number and four vertices only
O   8  13  14  15  16
O   9  17  18  19  20
E
