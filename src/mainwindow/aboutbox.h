#pragma once

class QWidget;

// "? / Info": the banner, the version and who made the program, modal over `parent`.
void ShowAboutBox(QWidget* parent);
