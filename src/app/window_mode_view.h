#pragma once

class QWidget;

// Frames `screen` by the setting "windowed" and shows it maximised.
void apply_window_mode(QWidget* screen);
