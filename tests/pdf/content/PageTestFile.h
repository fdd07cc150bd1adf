#pragma once

#include "support/PDFTestFile.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace quillan::test {

// A one-page document: catalog 1, pages 2, page 3 with its content in stream 4; further
// objects and streams numbered by the caller (from 10 up).
struct TTestPage {
    TTestPage(std::string content = {}, std::string resources = "<<>>")
        : Content(std::move(content)), Resources(std::move(resources))
    {
    }

    std::string Content;
    std::string Resources;
    std::string Boxes = "/MediaBox [0 0 200 200]";
    // Further entries of the catalog.
    std::string CatalogEntries;
    std::vector<std::pair<int32_t, std::string>> Objects;
    // Number, dictionary, data.
    std::vector<std::tuple<int32_t, std::string, std::string>> Streams;
};

inline std::string MakeFile(const TTestPage& layout)
{
    test::TPDFTestFile file;
    file.AddObject(1, "<</Type /Catalog /Pages 2 0 R " + layout.CatalogEntries + ">>");
    file.AddObject(2, "<</Type /Pages /Kids [3 0 R] /Count 1>>");
    file.AddObject(3, "<</Type /Page /Parent 2 0 R " + layout.Boxes + " /Contents 4 0 R /Resources " + layout.Resources + ">>");
    file.AddStream(4, "<<>>", layout.Content);
    int32_t size = 5;
    for (const auto& [number, body] : layout.Objects) {
        file.AddObject(number, body);
        size = std::max(size, number + 1);
    }
    for (const auto& [number, dictionary, data] : layout.Streams) {
        file.AddStream(number, dictionary, data);
        size = std::max(size, number + 1);
    }
    file.AddXrefTable("/Size " + std::to_string(size) + " /Root 1 0 R");
    return file.Data();
}

} // namespace quillan::test
