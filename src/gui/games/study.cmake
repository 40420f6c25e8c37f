# Sources of the games module: study.
