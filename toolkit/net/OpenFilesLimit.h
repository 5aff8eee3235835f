#pragma once
// The process's limit of open descriptors, which caps how many connections,
// files and display links it can hold at once.

// Raises the soft limit of open files to the hard one; a refusal leaves it.
void RaiseOpenFilesLimit();
