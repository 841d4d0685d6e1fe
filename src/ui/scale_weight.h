#pragma once

#include <QString>

// The weight on the scales in kilograms, as text. The keypad's weight key and the packing screen read
// it; until a scale reader is installed it answers "0" (no scale configured). An empty answer means
// the reading failed and empties the field it fills.
class ScaleReader {
public:
    virtual ~ScaleReader() = default;
    virtual QString read_weight() = 0;
};

// nullptr restores the reader that answers "0".
void install_scale_reader(ScaleReader* reader);
QString read_scale_weight();
