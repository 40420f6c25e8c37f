# Sources of the games module: window.
