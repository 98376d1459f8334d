// Asks the media module for work from wherever it is copied to: writes a title into the file
// given, reads it as an image, and prints what the writer said. With "movie" after the file it
// also reads it as a movie and prints its info line and the most memory the process held.
//   media_probe <file> [movie]
#include "metadata/media_bridge.h"
#include "metadata/metadata_writer.h"

#include <QCoreApplication>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2 && argc != 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    MetaFields fields;
    fields.title = QStringLiteral("Probe");
    QString status;
    const bool written = MetadataWriter::writeVideo(fields, path, &status);
    MetaFields read;
    ImagePdfReader::readImage(path, read);
    std::printf("%s: %s\n", written ? "written" : "not written", qUtf8Printable(status));
    if (argc == 3 && QByteArray(argv[2]) == "movie") {
        std::printf("read: %s\n", qUtf8Printable(readVideo(path, false).info));
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("peak: %ld KB\n", usage.ru_maxrss);
    }
    return 0;
}
