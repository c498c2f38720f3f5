#!/usr/bin/env bash
# Renders the pictures in pictures/ from their drawings in pictures/src/.
# Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert. The results are committed,
# so a build needs neither; run this after editing a drawing.
set -euo pipefail
cd "$(dirname "$0")/pictures"
for svg in src/*.svg; do
  name=$(basename "$svg" .svg)
  case "$name" in
    splash)
      rsvg-convert -w 287 -h 305 "$svg" -o /tmp/kivo-splash.png
      convert /tmp/kivo-splash.png -background white -flatten -quality 92 splash.jpg
      rm -f /tmp/kivo-splash.png ;;
    kivo-browser)
      for size in 16 32 48 128; do rsvg-convert -w $size -h $size "$svg" -o "$name-$size.png"; done ;;
    *)
      rsvg-convert -w 32 -h 32 "$svg" -o "$name.png" ;;
  esac
done
