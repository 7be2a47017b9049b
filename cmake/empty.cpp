// Stands in for the sources of a library whose folders are still empty.
