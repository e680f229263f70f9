// The writer of the demo's documents, installed by the layer that owns the documents' save.
#include <utility>

#include "platform/suite/demo.h"

namespace platform::suite {

namespace {

DemoDocumentsWriter& writer() {
    static DemoDocumentsWriter w;
    return w;
}

}  // namespace

void set_demo_documents_writer(DemoDocumentsWriter w) {
    writer() = std::move(w);
}

std::vector<std::string> demo_documents() {
    if (!writer()) return {};
    return writer()();
}

}  // namespace platform::suite
