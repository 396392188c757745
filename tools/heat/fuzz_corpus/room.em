1 1 0.85    floor: carpet
2 2 0.92    ceiling: painted plaster
3 4 0.94    long walls: emulsion paint
6 6 0.84    window wall: glazing
0 0 0
