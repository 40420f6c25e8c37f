# Sources of the games module: dialogs.
