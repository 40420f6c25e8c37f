# Tests of the games module: window.
