# Sources of the joseki screen: teacher.
