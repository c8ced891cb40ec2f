#pragma once

class ctlUserList;

// Screen-reader support for ctlUserList: the control is a list whose children are its rows,
// each named by its nickname and marked selected like the inverted row on screen.

// Registers the accessibility factory for ctlUserList; safe to call more than once.
void InstallUserListAccessibility();
// Tell assistive tools that rows were added, removed or reordered.
void UserListRowsChanged(ctlUserList* list);
// Tell assistive tools that the selection moved to a row (0-based child index).
void UserListSelectionChanged(ctlUserList* list, int childIndex);
