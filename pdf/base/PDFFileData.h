#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quillan {

// Files at least this large are mapped instead of read: opening then costs nothing per byte.
inline constexpr int64_t PDFMapFileThreshold = int64_t{1} << 20;

// The bytes of one opened file, valid and unchanged in address for the object's lifetime:
// small files and data handed in are held in memory, large regular files are mapped.
//
// A mapped file that is cut on disk while it is open would make reading its lost pages raise
// SIGBUS. A process-wide handler turns such a fault inside a mapping into zero bytes from
// there to the mapping's end and marks the data damaged; readers check GetIsDamaged after
// using the bytes and report a read error instead of trusting what they read.
class TPDFFileData {
public:
    explicit TPDFFileData(std::string data);
    ~TPDFFileData();
    TPDFFileData(const TPDFFileData&) = delete;
    TPDFFileData& operator=(const TPDFFileData&) = delete;

    // Opens a file for reading, mapping regular files of mapThreshold bytes or more. A file
    // that cannot be read, or a pipe or device that yields more than PDFMaxUnmappedFileSize
    // bytes, raises std::system_error with the reason and the file name.
    static std::shared_ptr<TPDFFileData> Open(const std::string& fileName, int64_t mapThreshold = PDFMapFileThreshold);

    std::string_view GetBytes() const { return FBytes; }
    bool GetIsMapped() const { return FMapping != nullptr; }
    // True once part of a mapped file was found missing (the file was cut while open).
    bool GetIsDamaged() const { return FDamaged.load(std::memory_order_acquire); }
    // Appends the bytes (of these data, or any others) to target. A large run of a mapped
    // file is copied piece by piece, and the whole pages copied are given back to the system
    // as it goes: a stream read into its own copy would otherwise stay resident twice. Pages
    // given back are read from the file again if they are asked for.
    void AppendCopy(std::string& target, std::string_view bytes) const;

private:
    TPDFFileData() = default;

    std::string FData;
    void* FMapping = nullptr;
    size_t FMappingSize = 0;
    std::string_view FBytes;
    std::atomic<bool> FDamaged{false};
    int FSlot = -1;
};

using TPDFFileDataPtr = std::shared_ptr<TPDFFileData>;

} // namespace quillan
