# Tests of the joseki screen: screen.
