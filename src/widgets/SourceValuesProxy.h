#pragma once

// A proxy whose cells hold its source's edit values unchanged: it only chooses, orders or
// colours the rows. A grid's footer sums such a proxy's rows from the result at its source.
class SourceValuesProxy {
protected:
    ~SourceValuesProxy() = default;
};
