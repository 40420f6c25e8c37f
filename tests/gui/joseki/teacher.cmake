# Tests of the joseki screen: teacher.
