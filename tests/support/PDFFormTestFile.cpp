/*
 * Assembles the form as numbered objects in a TPDFTestFile, noting each object's offset on the
 * way, and closes the file with one of the two kinds of cross-reference. The object numbers are
 * written out by hand in the bodies, so a field that is added or renumbered must also be changed
 * in the page's Annots, the form's Fields and its parent's Kids.
 */
#include "PDFFormTestFile.h"

#include <vector>

namespace quillan::test {

std::string MakeFormFile(bool crossReferenceStream)
{
    TPDFTestFile file;
    // The entries shared by the widgets, each of which is field and annotation in one dictionary
    // or a kid of a field; /P points back at the page, object 3.
    const std::string widget = "/Type /Annot /Subtype /Widget /P 3 0 R /F 4 ";
    // Objects 14 and 24 are pure parent fields: Fields lists them, while the page's Annots lists
    // their kids 15, 16 and 25. The Ff numbers are sums of flag bits, so the editable combo's
    // 393216 is the combo bit 131072 plus 262144.
    const std::vector<std::pair<int32_t, std::string>> objects = {
        {1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 500] /Contents 5 0 R /Resources << >> "
            "/Annots [10 0 R 11 0 R 12 0 R 13 0 R 15 0 R 16 0 R 17 0 R 18 0 R 19 0 R 20 0 R 21 0 R 25 0 R 26 0 R] >>"},
        {4, "<< /Fields [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 17 0 R 18 0 R 19 0 R 20 0 R 21 0 R 24 0 R 26 0 R] "
            "/DA (/Helv 10 Tf 0 g) /DR << /Font << /Helv 6 0 R >> >> >>"},
        {6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"},
        {10, "<< " + widget + "/FT /Tx /T (name) /Rect [20 460 200 480] >>"},
        {11, "<< " + widget + "/FT /Tx /Ff 4096 /T (notes) /Rect [20 400 200 450] >>"},
        {12, "<< " + widget + "/FT /Tx /Ff 16777216 /MaxLen 5 /T (code) /Rect [20 370 120 390] >>"},
        {13, "<< " + widget + "/FT /Tx /Ff 8192 /T (secret) /Rect [20 340 200 360] >>"},
        {14, "<< /FT /Btn /Ff 49152 /T (choice) /V /Off /Kids [15 0 R 16 0 R] >>"},
        {15, "<< " + widget + "/Parent 14 0 R /Rect [20 310 34 324] /AS /Off /AP << /N << /a 22 0 R /Off 23 0 R >> >> >>"},
        {16, "<< " + widget + "/Parent 14 0 R /Rect [40 310 54 324] /AS /Off /AP << /N << /b 22 0 R /Off 23 0 R >> >> >>"},
        {17, "<< " + widget + "/FT /Btn /T (agree) /V /Off /AS /Off /Rect [20 280 34 294] "
             "/AP << /N << /Yes 22 0 R /Off 23 0 R >> >> >>"},
        {18, "<< " + widget + "/FT /Ch /Ff 131072 /T (country) /Opt [(France) (Spain) [(de) (Germany)]] /Rect [20 250 200 270] >>"},
        {19, "<< " + widget + "/FT /Ch /Ff 393216 /T (city) /Opt [(Paris)] /Rect [20 220 200 240] >>"},
        {20, "<< " + widget + "/FT /Ch /Ff 2097152 /T (colours) /Opt [(red) (green) (blue)] /Rect [20 160 200 210] >>"},
        {21, "<< " + widget + "/FT /Tx /Ff 1 /T (fixed) /V (locked) /Rect [20 130 200 150] >>"},
        {24, "<< /T (person) /Kids [25 0 R] >>"},
        {25, "<< " + widget + "/FT /Tx /T (first) /Parent 24 0 R /Rect [20 100 200 120] >>"},
        {26, "<< " + widget + "/FT /Tx /T (name) /Rect [220 460 380 480] >>"},
    };
    // Entry 0 is the head of the free list, with generation 65535 as the PDF format has it.
    std::vector<TPDFTestFile::TXrefEntry> entries = {{0, 0, 0, 65535}};
    auto note = [&](int32_t number, int64_t offset) { entries.push_back({number, 1, uint64_t(offset), 0}); };
    for (const auto& [number, body] : objects)
        note(number, file.AddObject(number, body));
    // Streams go through AddStream, which writes their Length. Object 22 is the shared look of the
    // chosen states.
    note(5, file.AddStream(5, "<< >>", "q 0.9 g 0 0 400 500 re f Q"));
    note(22, file.AddStream(22, "<< /Type /XObject /Subtype /Form /BBox [0 0 14 14] >>", "0 0 14 14 re f"));
    // The Off look has no content, so an unchecked button draws nothing.
    note(23, file.AddStream(23, "<< /Type /XObject /Subtype /Form /BBox [0 0 14 14] >>", ""));
    if (crossReferenceStream) {
        // The cross-reference stream lists itself, so its offset is noted before it is written: it
        // starts where the file now ends.
        note(27, file.Size());
        file.AddXrefStream(27, entries, "/Root 1 0 R");
    } else {
        // The table is built from the offsets the file object recorded itself, so the noted
        // entries are not passed. Size is the highest object number, 26, plus one.
        file.AddXrefTable("/Size 27 /Root 1 0 R");
    }
    return file.Data();
}

} // namespace quillan::test
