#include "sections/section_captions.h"

namespace qv {
namespace {

int language = 0;

struct Caption {
  const char* english;
  const char* russian;
};

constexpr Caption kCaptions[] = {
    {"Very large nodes number!", "Слишком большое число узлов!"},
    {"Log data scale", "Логарифмическая шкала данных"},
    {"Smooth mode", "Сглаженный режим"},
    {"Display grid point", "Показать точки данных"},
    {"Display ColorBar", "Показать цветовую шкалу"},
    {"Setup", "Настройка"},
    {"Print preview", "Предварительный просмотр"},
    {"Save picture", "Сохранить рисунок"},
    {"Save XYZ file", "Сохранить XYZ файл"},
    {"Default", "По умолчанию"},
    {"Draw in surfer", "Рисовать в Surfer"},
};

}  // namespace

int SectionLanguage() {
  return language;
}

void SetSectionLanguage(int value) {
  language = value == 1 ? 1 : 0;
}

const char* SectionCaption(SectionText text) {
  const Caption& c = kCaptions[static_cast<int>(text)];
  return language == 1 ? c.russian : c.english;
}

}  // namespace qv
