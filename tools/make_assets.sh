#!/usr/bin/env bash
# Regenerates every asset under data/fonts, data/sounds, data/music and data/images from the
# project's own tools and drawings, in a fixed order. The tools use fixed seeds and nothing
# writes a timestamp, so running this twice gives byte-identical files.
#   tools/make_assets.sh BUILD_DIR      everything (BUILD_DIR holds tools/glintmarsh-fontbake
#                                       and friends)
#   tools/make_assets.sh --images       only the pictures, which need no build
set -euo pipefail
export LC_ALL=C

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR | --images" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)

# Every drawing data/images/NAME.svg becomes data/images/NAME.png at the size the drawing
# states (librsvg; 8-bit RGBA with straight alpha), except the opaque backgrounds bg_*.svg,
# which become NAME.jpg (baseline JPEG, quality 92, no metadata) to keep the program folder
# small.
render_images() {
  local tool
  for tool in rsvg-convert convert; do
    if ! command -v "$tool" >/dev/null; then
      echo "$tool is missing: install the Debian packages librsvg2-bin and imagemagick" >&2
      exit 1
    fi
  done
  cd "$root/data/images"
  rm -f ./*.png ./*.jpg
  local svg name scratch
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' RETURN
  for svg in *.svg; do
    name=${svg%.svg}
    case "$name" in
      bg_*)
        rsvg-convert --format png --output "$scratch/$name.png" "$svg"
        convert "$scratch/$name.png" -alpha off -strip -interlace none -quality 92 \
                -sampling-factor 2x2 "$name.jpg"
        ;;
      *)
        rsvg-convert --format png --output "$name.png" "$svg"
        ;;
    esac
  done
  cd "$root"
}

if [ "$1" = --images ]; then
  render_images
  exit 0
fi
tools=$(cd "$1" && pwd)/tools
dejavu=/usr/share/fonts/truetype/dejavu
licence=/usr/share/doc/fonts-dejavu-core/copyright

for tool in glintmarsh-fontbake glintmarsh-soundgen glintmarsh-musicgen; do
  if [ ! -x "$tools/$tool" ]; then
    echo "$tools/$tool is missing: build it first (cmake --build $1 --target $tool)" >&2
    exit 1
  fi
done
for file in "$dejavu/DejaVuSans.ttf" "$dejavu/DejaVuSans-Bold.ttf" "$licence"; do
  if [ ! -f "$file" ]; then
    echo "$file is missing: install the Debian package fonts-dejavu-core" >&2
    exit 1
  fi
done

cd "$root"
mkdir -p data/fonts data/sounds data/music
# Only what the tools make lives in these folders (besides the DejaVu licence).
rm -f data/fonts/*.png data/fonts/*.xml data/sounds/*.wav data/sounds/*.ogg data/sounds/*.xml \
      data/music/*.xm data/music/*.ogg data/music/*.xml

# bake NAME FILE FONT SIZE [STYLE...]
bake() {
  local name=$1 file=$2 font=$3 size=$4
  shift 4
  "$tools/glintmarsh-fontbake" --font "$dejavu/$font" --size "$size" --name "$name" \
    --png "data/fonts/$file.png" --xml "data/fonts/$file.xml" --file "data\\fonts\\$file.png" "$@"
}

bake font_body    body    DejaVuSans.ttf      16
bake font_small   small   DejaVuSans.ttf      12
bake font_button  button  DejaVuSans-Bold.ttf 19 --gradient FFFFFF,FFE7A8 --outline 1,3C2400
bake font_title   title   DejaVuSans-Bold.ttf 28 --gradient FFF6B0,F09A18 --outline 2,5A2600
bake font_caption caption DejaVuSans-Bold.ttf 22 --gradient FFFFFF,8FE0FF --outline 2,0B2E5C \
                                                 --shadow 1,1,70000000
cp "$licence" data/fonts/LICENSE-DejaVu.txt

"$tools/glintmarsh-soundgen" --out data/sounds
"$tools/glintmarsh-musicgen" --out data/music
render_images
