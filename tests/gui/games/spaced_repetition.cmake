# Tests of the games module: spaced_repetition.
