# Sources of the joseki screen: screen.
