# Tests of the games module: dual_board.
