/*
 * Turns a MediaProblem into the sentence the user reads, choosing the English or Chinese text of
 * each pair through L by `zh`. `worded` covers the kinds any writer can raise and hands every
 * other kind, through its default branch, to `movieWorded`, which holds the movie writer's
 * wordings. A kind that neither switch names comes out as an empty text. Kinds that carry a detail
 * put it into the %1 slot, and `said` returns its detail exactly as given.
 */
#include "media_problems.h"

#include "platform/lang.h"

namespace {

// Names the field that a readsOtherwise problem talks about. Only title, author and subject have
// their own word; any other EditedField reaches the default branch and reads as "keywords".
QString fieldName(EditedField field, bool zh)
{
    switch (field) {
    case EditedField::title: return L(zh, "title", "标题");
    case EditedField::author: return L(zh, "author", "作者");
    case EditedField::subject: return L(zh, "subject", "主题");
    default: return L(zh, "keywords", "关键词");
    }
}

// Reached only from the default branch of `worded`, so it never sees none, said or any other kind
// that `worded` handles itself. Any kind it does not list returns an empty text, and the caller
// shows that as it is.
QString movieWorded(const MediaProblem& p, bool zh)
{
    using K = MediaProblem::Kind;
    switch (p.kind) {
    case K::notWritableMovie:
        return L(zh, "only MOV, MP4 and M4V movies can be written", "只能写入 MOV、MP4 和 M4V 影片");
    case K::keyTableOverfull:
        return L(zh, "the movie is damaged (a key table counts more keys than it can hold)",
                 "影片已损坏（键表记录的键数超出其容量）");
    case K::textTooLongForMovie:
        return L(zh, "a text is too long for the movie's user data", "文本超出影片用户数据的长度上限");
    case K::rewrittenMovieUnopenable:
        return L(zh, "the rewritten movie could not be opened again", "改写后的影片无法再次打开");
    // The detail here is the tag the movie still holds, such as a key name. It is placed where %1
    // stands in whichever language was chosen.
    case K::heldWhereUnclearable:
        return L(zh, "the movie holds %1 in a place this application can't clear",
                 "影片在本程序无法清除的位置保存了 %1")
            .arg(p.detail);
    case K::movieBoxPastEnd:
        return L(zh, "the movie is damaged (a box runs past the end of the file)",
                 "影片已损坏（有数据盒超出文件末尾）");
    case K::movieIndexPastEnd:
        return L(zh, "the movie is damaged (its index points past the end of the file)",
                 "影片已损坏（其索引指向文件末尾之后）");
    case K::noMovieBox: return L(zh, "the file holds no movie box", "文件中没有影片数据盒");
    case K::twoMovieBoxes: return L(zh, "the file holds two movie boxes (moov)", "文件含有两个影片数据盒（moov）");
    case K::unmovableOffsets:
        return L(zh, "the movie holds file offsets that can't be moved", "影片含有无法移动的文件偏移量");
    case K::fragmentedTagsFixed:
        return L(zh, "a fragmented movie's tags can't change size", "分段影片的标签无法改变大小");
    case K::offsetsTooLarge: return L(zh, "the movie's index can't hold its new offsets", "影片索引无法容纳新的偏移量");
    case K::newFileUnwritten: return L(zh, "the new file could not be written", "无法写入新文件");
    default: return {};
    }
}

}  // namespace

// An empty result means there is nothing to show. That happens for none, for a said problem whose
// detail is empty (the same case MediaProblem::empty covers), and for any kind that neither switch
// words.
QString MediaProblems::worded(const MediaProblem& p, bool zh)
{
    using K = MediaProblem::Kind;
    switch (p.kind) {
    case K::none: return {};
    case K::said: return p.detail;
    case K::unreadable: return L(zh, "the file can't be read", "无法读取文件");
    case K::heifOnlyUnderOwnExtension:
        return L(zh, "HEIC and HEIF images are written only under their own extension",
                 "HEIC 和 HEIF 图像只在其自身扩展名下写入");
    case K::notKept: return L(zh, "the file did not keep %1", "文件未保留 %1").arg(p.detail);
    case K::imageNotRebuilt: return L(zh, "the image can't be rebuilt", "无法重建图像");
    case K::exiftoolMissing:
        return L(zh, "HEIC and HEIF images are written through exiftool, which is not installed",
                 "HEIC 和 HEIF 图像需通过 exiftool 写入，但未安装 exiftool");
    case K::exiftoolUnfinished: return L(zh, "exiftool did not finish", "exiftool 未能完成");
    case K::exiftoolFailed: return L(zh, "exiftool could not write the image", "exiftool 无法写入图像");
    case K::pdfDamaged: return L(zh, "the PDF is damaged (it would need repair)", "PDF 已损坏（需要修复）");
    case K::pdfPassword: return L(zh, "the PDF can only be opened with its password", "PDF 需要密码才能打开");
    case K::pdfNotReadBack: return L(zh, "the saved document could not be read back", "保存后的文档无法读回");
    // The two-argument arg fills %1 with the field name and %2 with the detail in a single pass. A
    // detail that itself contains "%1" is therefore left alone and not substituted a second time.
    case K::readsOtherwise:
        return L(zh, "the %1 would read \"%2\" after the save", "保存后%1会显示为“%2”")
            .arg(fieldName(p.field, zh), p.detail);
    case K::documentNotRebuilt: return L(zh, "the document can't be rebuilt", "无法重建文档");
    case K::moduleUnavailable:
        return L(zh, "media support could not be loaded (%1)", "无法加载媒体支持（%1）").arg(p.detail);
    case K::readOnly: return L(zh, "read-only", "只读");
    case K::temporaryNotRecorded:
        return L(zh, "its temporary file could not be recorded (%1)", "无法记录其临时文件（%1）").arg(p.detail);
    // The movie writer's kinds, from notWritableMovie through newFileUnwritten, are all worded in
    // movieWorded.
    default: return movieWorded(p, zh);
    }
    return {};
}
