# Writes the TextGrid fixtures of the label tests (run in this folder: praat --run make_textgrids.praat).
# A 1.3 s recording at 16 kHz; boundaries off the sample grid on purpose (0.1000312 s is sample
# 1600.4992, 0.4000313 s is 6400.5008).
tg = Create TextGrid: 0, 1.3, "words phones speaker gender age events", "events"
Insert boundary: 1, 0.1
Insert boundary: 1, 1.2
Set interval text: 1, 2, "a e i"
Insert boundary: 2, 0.1000312
Insert boundary: 2, 0.4000313
Insert boundary: 2, 0.5
Insert boundary: 2, 0.8
Insert boundary: 2, 0.9
Insert boundary: 2, 1.2
Insert boundary: 2, 1.25
Set interval text: 2, 2, "aa"
Set interval text: 2, 3, "sil"
Set interval text: 2, 4, "eh"
Set interval text: 2, 6, "i"
Set interval text: 2, 7, "ə"
Insert boundary: 3, 0.65
Set interval text: 3, 1, "spk1"
Set interval text: 3, 2, "spk2"
Insert boundary: 4, 0.65
Set interval text: 4, 1, "F"
Set interval text: 4, 2, "M"
Insert boundary: 5, 0.65
Set interval text: 5, 1, "30"
Insert point: 6, 0.7, "click"
# Praat's default writes UTF-16 when a label needs it; the short file is written as UTF-8.
Save as text file: "corpus_long.TextGrid"
Text writing preferences: "UTF-8"
Save as short text file: "corpus_short.TextGrid"
