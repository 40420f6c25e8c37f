# Tests of the games module: dialogs.
