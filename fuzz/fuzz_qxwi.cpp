// Arbitrary bytes as a web-interface record body: the reader must answer every lookup of
// whatever it accepted and never read outside the body.
#include "web/qxwirecords.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qxwi::Table table = qxwi::read(body);
    if (!table.ok()) {
        if (table.number(1, 1) != 0 || !table.text(1, 1).isEmpty()) {
            abort();  // a rejected body has no values
        }
        return 0;
    }
    if (table.rows() < 0 || table.fields() != table.fieldTable().size()) {
        abort();
    }
    for (const qxwi::FieldInfo& field : table.fieldTable()) {
        for (const int row : {0, 1, int(table.rows()), int(table.rows()) + 1}) {
            table.number(row, field.id);
            // Strings are slices of the body.
            if (table.text(row, field.id).size() > qsizetype(size)) {
                abort();
            }
        }
    }
    return 0;
}
