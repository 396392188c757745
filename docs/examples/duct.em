1 1 0.80    heated strip
2 3 0.50    the two cooler walls
0 0 0
