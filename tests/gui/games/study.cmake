# Tests of the games module: study.
