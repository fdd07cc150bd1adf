#pragma once

#include <stdexcept>
#include <string>

namespace quillan {

inline constexpr const char* SPDFFormatNotRecognized = "The document format is not recognized as valid PDF.";
inline constexpr const char* SPDFIncorrectPassword = "The password you supplied is not correct.";

// The general PDF error, and the root of every error the engine raises: code that absorbs
// errors to go on drawing catches this one class.
class EPDFException : public std::runtime_error {
public:
    explicit EPDFException(const std::string& message = SPDFFormatNotRecognized) : std::runtime_error(message) {}
};

// A format error: always carries the "not recognized as valid PDF" sentence.
class EPDFAbortException : public EPDFException {
public:
    EPDFAbortException() : EPDFException(SPDFFormatNotRecognized) {}
};

// Password and encryption failures.
class EPDFEncryptionException : public EPDFException {
public:
    explicit EPDFEncryptionException(const std::string& message = SPDFIncorrectPassword) : EPDFException(message) {}
};

// The file's bytes could not all be read: a mapped file was cut while it was open. Not
// absorbed like damage inside the file, since nothing read afterwards can be trusted.
class EPDFFileReadError : public EPDFException {
public:
    EPDFFileReadError() : EPDFException("The file was cut or changed while it was open.") {}
};

// Whether an error stands for damage inside the file, which a reader may absorb to go on:
// not a password or encryption failure, nor a file whose bytes could not all be read.
inline bool PDFIsAbsorbableDamage(const EPDFException& error)
{
    return !dynamic_cast<const EPDFEncryptionException*>(&error) && !dynamic_cast<const EPDFFileReadError*>(&error);
}

// A value that cannot be converted to the kind asked for (a name read as a number, an
// object of the wrong kind where a cast is required).
class EPDFConvertError : public EPDFException {
public:
    using EPDFException::EPDFException;
};

// An index outside a list.
class EPDFIndexError : public EPDFException {
public:
    using EPDFException::EPDFException;
};

} // namespace quillan
