// Writes a caption and a title into one file through the metadata writers, and prints what the
// writer said ("written" or "not written: <status>"). Temporary files are recorded in the support
// folder given ("-" for none).
//   metadata_write_helper <support> write <file>  - a plain write (a stand-in exiftool on PATH may
//                                                   stop it, to be killed while it runs)
//   metadata_write_helper <support> swap <file>   - stops itself (SIGSTOP) once the new file is
//                                                   made, before it is swapped in
#include "metadata/file_swap.h"
#include "metadata/metadata_writer.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>

namespace {

class StoppingSwap : public FileSwap {
protected:
    bool renameOver(const QString& from, const QString& to) override
    {
        std::fflush(nullptr);
        std::raise(SIGSTOP);
        return FileSwap::renameOver(from, to);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s support write|swap file\n", argv[0]);
        return 2;
    }
    const QString support = QString::fromLocal8Bit(argv[1]);
    const QByteArray mode = argv[2];
    const QString path = QString::fromLocal8Bit(argv[3]);
    StoppingSwap stopping;
    FileSwap& swap = mode == "swap" ? stopping : FileSwap::standard();
    if (support != QLatin1String("-"))
        swap.setRecordFolder(support);
    MetaFields fields;
    fields.caption = QStringLiteral("Helper caption");
    fields.title = QStringLiteral("Helper title");
    fields.author = QStringLiteral("Helper author");
    QString status;
    const bool written = metaKindForPath(path) == MetaKind::video
                           ? MetadataWriter::writeVideo(fields, path, &status, &swap)
                           : MetadataWriter::writeImageOrPDF(fields, path, &status, &swap);
    std::printf("%s\n", written ? "written" : qUtf8Printable("not written: " + status));
    return written ? 0 : 1;
}
