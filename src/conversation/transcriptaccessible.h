#pragma once

// Screen-reader support for TranscriptView: a read-only, multi-line text whose characters,
// words and lines a reader can ask for, with the caret and the selection. Texts are taken from
// the transcript's line store a line at a time, so reading a long transcript stays cheap.

class TranscriptView;

// Registers the accessibility factory for TranscriptView; safe to call more than once.
void InstallTranscriptAccessibility();
// Tell assistive tools that the caret or the selection moved.
void TranscriptCaretMoved(TranscriptView* view);
// Tell assistive tools that text was appended at a position.
void TranscriptTextAppended(TranscriptView* view, int position);
